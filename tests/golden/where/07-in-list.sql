SELECT id FROM sales WHERE store_id IN (1, 2, 3)
