SELECT product_id, store_id, MAX(date) FROM sales GROUP BY 2, 1
