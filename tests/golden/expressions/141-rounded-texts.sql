-- ROUND and TRUNCATE of an integer stay integers; of a DECIMAL or a double they take the places asked for
SELECT CAST(ROUND(s.quantity, 2) AS CHAR), CAST(TRUNCATE(s.id, 3) AS CHAR), CONCAT(ROUND(1.5, 3)), CAST(ROUND(s.quantity * 1.25, 1) AS CHAR), CAST(ROUND(s.quantity / 7, 2) AS CHAR), CONCAT(ROUND(s.amount, 2)) FROM sales s
