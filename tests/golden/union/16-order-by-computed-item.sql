-- A computed item named by its alias is one of the union's columns
SELECT id + 1 AS k FROM stores UNION SELECT id FROM products ORDER BY k
