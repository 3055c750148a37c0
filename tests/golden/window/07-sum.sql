SELECT id, SUM(amount) OVER (PARTITION BY customer_id) FROM sales
