SELECT lo_revenue FROM lineorder, customer c, supplier s WHERE lo_partkey = 3
