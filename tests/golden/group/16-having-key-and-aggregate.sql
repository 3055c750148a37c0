SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING store_id > 3 AND COUNT(*) > 1
