SELECT store_id, SUM(amount) + 1, SUM(amount) / COUNT(*) FROM sales GROUP BY store_id
