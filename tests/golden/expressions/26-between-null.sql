-- BETWEEN with a NULL bound is NULL for every row: refused.
SELECT id FROM sales WHERE quantity BETWEEN NULL AND 5
