-- A UNION's ORDER BY over a value computed from its columns: refused, naming it
SELECT id FROM stores UNION SELECT id FROM products ORDER BY id + 1
