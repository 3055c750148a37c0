-- a hint naming an index the catalogue cannot vouch for (MySQL refuses a missing one)
SELECT id FROM sales FORCE INDEX (by_store) WHERE store_id = 3
