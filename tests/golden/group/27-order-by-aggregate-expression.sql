SELECT store_id FROM sales GROUP BY store_id ORDER BY SUM(amount) + 1
