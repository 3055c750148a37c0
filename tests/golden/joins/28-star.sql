SELECT * FROM lineorder JOIN discount_band ON lo_discount = db_id
