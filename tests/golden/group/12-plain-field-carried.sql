SELECT store_id, customer_id, SUM(amount) FROM sales GROUP BY store_id
