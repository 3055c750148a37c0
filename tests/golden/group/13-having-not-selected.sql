SELECT store_id FROM sales GROUP BY store_id HAVING SUM(amount) > 5
