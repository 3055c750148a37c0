-- NOT IN over a UNION would keep the rows the later members must drop: refused
SELECT store_id FROM sales WHERE store_id NOT IN (SELECT id FROM stores UNION ALL SELECT id FROM products)
