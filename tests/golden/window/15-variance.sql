SELECT id, VARIANCE(amount) OVER (PARTITION BY store_id) FROM sales
