-- A date read from a number inside an IN subquery
INSERT INTO scratch (n) SELECT id FROM customers WHERE id IN (SELECT id FROM products WHERE DAY(id) > 1)
