-- A UNION with fewer columns than the target: ERROR 1136
INSERT INTO stores SELECT id FROM stores UNION SELECT id FROM products
