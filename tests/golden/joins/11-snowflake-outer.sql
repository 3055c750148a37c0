SELECT lo_revenue, n_name FROM lineorder JOIN customer ON lo_custkey = c_custkey LEFT JOIN nation ON c_nationkey = n_nationkey WHERE n_name = 'PERU'
