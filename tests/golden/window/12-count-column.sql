SELECT id, COUNT(discount) OVER (PARTITION BY store_id) FROM sales
