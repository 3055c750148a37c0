-- a hint naming no index changes no answer
SELECT id FROM sales USE INDEX () WHERE store_id = 3
