-- A division by a column in the WHERE: strict mode fails at a zero
INSERT INTO scratch (n) SELECT id FROM products WHERE price / id > 1
