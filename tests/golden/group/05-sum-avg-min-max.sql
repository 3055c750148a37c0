SELECT product_id, SUM(amount), AVG(amount), MIN(amount), MAX(amount) FROM sales GROUP BY product_id
