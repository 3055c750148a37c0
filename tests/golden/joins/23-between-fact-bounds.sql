SELECT lo_orderkey FROM lineorder, discount_band WHERE db_id BETWEEN lo_discount AND lo_tax
