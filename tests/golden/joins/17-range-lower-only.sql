SELECT lo_orderkey, db_label FROM lineorder, discount_band WHERE lo_quantity > db_low
