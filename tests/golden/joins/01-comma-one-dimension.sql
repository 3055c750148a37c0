SELECT lo_revenue, c_name FROM lineorder, customer WHERE lo_custkey = c_custkey
