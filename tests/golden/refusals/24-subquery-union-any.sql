-- = ANY over a UNION, as IN: refused
SELECT store_id FROM sales WHERE store_id = ANY (SELECT id FROM stores UNION SELECT id FROM products)
