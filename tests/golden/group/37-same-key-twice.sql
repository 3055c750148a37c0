SELECT store_id AS s, product_id, COUNT(*) FROM sales GROUP BY s, product_id, store_id
