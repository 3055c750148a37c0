SELECT lo_orderkey FROM lineorder, discount_band WHERE lo_discount = db_id AND db_low BETWEEN db_id AND lo_tax
