SELECT d.k FROM lineorder, (SELECT c_custkey AS k FROM customer) d
