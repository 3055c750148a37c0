SELECT id, MAX(amount) OVER (PARTITION BY store_id) FROM sales
