-- The same inside CASE.
SELECT CASE WHEN quantity > 15 THEN ROW_NUMBER() OVER (ORDER BY amount) ELSE 0 END FROM sales
