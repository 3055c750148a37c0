SELECT id FROM sales WHERE store_id NOT IN (1, 2)
