SELECT lo_revenue FROM lineorder, part WHERE lo_partkey = p_partkey AND lo_quantity * 2 > p_size + lo_discount
