SELECT lo_orderkey FROM lineorder, discount_band, promotion WHERE lo_discount <= db_high AND lo_discount < pr_id
