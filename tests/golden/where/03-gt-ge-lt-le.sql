SELECT id FROM sales WHERE amount > 1 AND discount >= 2 AND quantity < 3 AND store_id <= 4
