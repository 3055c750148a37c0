SELECT store_id, COUNT(DISTINCT customer_id) FROM sales GROUP BY store_id
