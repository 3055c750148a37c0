-- SUM of a text column in HAVING
INSERT INTO stores (id) SELECT COUNT(*) FROM customers GROUP BY country HAVING SUM(city) > 0
