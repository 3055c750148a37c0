-- SUM of a text column in HAVING
INSERT INTO scratch (n) SELECT COUNT(*) FROM customers GROUP BY country HAVING SUM(city) > 0
