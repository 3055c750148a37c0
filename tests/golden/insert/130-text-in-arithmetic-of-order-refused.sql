-- A text column in the arithmetic of a sort key that is not written
INSERT INTO scratch (n) SELECT id FROM customers ORDER BY city + 1
