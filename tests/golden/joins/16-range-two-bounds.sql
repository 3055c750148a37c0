SELECT lo_orderkey, db_label FROM lineorder JOIN discount_band ON lo_discount >= db_low AND lo_discount < db_high
