-- A constant HAVING condition that reads a text as a number
INSERT INTO scratch (n) SELECT COUNT(*) FROM sales HAVING 1 < 'x'
