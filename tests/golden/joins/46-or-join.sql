SELECT lo_revenue FROM lineorder, customer WHERE lo_custkey = c_custkey OR lo_suppkey = c_custkey
