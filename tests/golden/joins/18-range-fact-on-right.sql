SELECT lo_orderkey, db_label FROM lineorder, discount_band WHERE db_high >= lo_discount
