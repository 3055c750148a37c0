SELECT DISTINCT store_id, customer_id FROM sales WHERE amount > 1 ORDER BY store_id LIMIT 3
