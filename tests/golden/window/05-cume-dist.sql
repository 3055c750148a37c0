SELECT id, CUME_DIST() OVER (PARTITION BY product_id ORDER BY quantity) FROM sales
