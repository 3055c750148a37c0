-- A computed text compared with a number in the WHERE: strict mode fails at the first text
INSERT INTO scratch (n, s) SELECT id, name FROM stores WHERE CONCAT(city, name) >= 2147483647
