SELECT DISTINCT c_city, s_city FROM lineorder, customer, supplier WHERE lo_custkey = c_custkey AND lo_suppkey = s_suppkey
