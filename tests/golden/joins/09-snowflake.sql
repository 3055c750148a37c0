SELECT lo_revenue, c_name, n_name FROM lineorder, customer, nation WHERE lo_custkey = c_custkey AND c_nationkey = n_nationkey AND n_name = 'FRANCE'
