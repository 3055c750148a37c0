-- A UNION's rows fill the listed columns by position
INSERT INTO stores (id, name) SELECT id, name FROM stores UNION ALL SELECT id, name FROM customers
