SELECT COUNT(DISTINCT store_id, product_id) FROM sales
