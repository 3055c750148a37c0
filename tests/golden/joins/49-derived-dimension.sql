SELECT lo_revenue FROM lineorder JOIN (SELECT c_custkey AS k FROM customer) d ON lo_custkey = d.k
