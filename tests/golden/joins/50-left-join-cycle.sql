SELECT lo_revenue FROM lineorder JOIN customer ON lo_custkey = c_custkey LEFT JOIN nation ON lo_tax = n_regionkey AND c_nationkey = n_nationkey
