SELECT store_id, product_id, COUNT(*) FROM sales GROUP BY store_id, product_id
