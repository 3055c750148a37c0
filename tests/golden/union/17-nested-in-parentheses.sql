-- A UNION nested in parentheses: refused as what it is
(SELECT id FROM stores UNION SELECT id FROM products) UNION ALL SELECT id FROM sales
