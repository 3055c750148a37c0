SELECT id FROM sales WHERE (amount > 1 AND quantity < 5) OR store_id = 3
