SELECT DISTINCT store_id, SUM(amount) FROM sales GROUP BY store_id
