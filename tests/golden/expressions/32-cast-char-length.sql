-- CAST AS CHAR(3) keeps the first three characters.
SELECT CAST(name AS CHAR(3)) FROM customers
