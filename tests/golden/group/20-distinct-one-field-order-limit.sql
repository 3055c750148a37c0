SELECT DISTINCT customer_id FROM sales WHERE amount > 100 ORDER BY customer_id LIMIT 5
