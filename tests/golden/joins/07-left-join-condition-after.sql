SELECT lo_orderkey, c_name FROM lineorder LEFT JOIN customer ON lo_custkey = c_custkey WHERE c_city = 'PARIS' AND lo_tax = 0
