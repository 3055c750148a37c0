-- A constant condition in an IN subquery's WHERE
INSERT INTO scratch (n) SELECT id FROM sales WHERE id IN (SELECT id FROM products WHERE 1 < 'x')
