-- = NULL is NULL for every row in MySQL: refused, naming IS NULL.
SELECT id FROM sales WHERE quantity = NULL
