SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_discount BETWEEN 1 AND db_high
