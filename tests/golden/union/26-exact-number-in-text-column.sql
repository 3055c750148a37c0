-- A text column of a UNION holds an exact number with its scale: 10.0, not 10.
SELECT name FROM customers UNION ALL SELECT 10.0
