SELECT id, MIN(amount) OVER (PARTITION BY store_id) FROM sales
