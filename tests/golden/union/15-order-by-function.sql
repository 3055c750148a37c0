-- The same for a function of a column
SELECT id FROM stores UNION SELECT id FROM products ORDER BY UPPER(id)
