SELECT customer_id, COUNT(*) FROM sales WHERE amount > 10 AND store_id = 3 GROUP BY customer_id
