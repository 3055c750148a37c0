SELECT DISTINCT store_id, RANK() OVER (ORDER BY store_id) FROM sales ORDER BY amount
