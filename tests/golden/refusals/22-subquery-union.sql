-- An IN subquery that is a UNION would read its first member only: refused
SELECT store_id FROM sales WHERE store_id IN (SELECT id FROM stores UNION SELECT id FROM products)
