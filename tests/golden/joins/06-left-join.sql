SELECT lo_orderkey, c_name FROM lineorder LEFT JOIN customer ON lo_custkey = c_custkey
