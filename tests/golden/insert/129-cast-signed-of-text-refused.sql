-- CAST AS SIGNED of a computed text in a written value
INSERT INTO scratch (n) SELECT CAST(RIGHT(name, 2) AS SIGNED) FROM customers
