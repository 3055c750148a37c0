SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_discount > db_low AND lo_discount >= db_id AND lo_discount <= db_high
