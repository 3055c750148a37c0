-- A refused function in WHERE is named by its text.
SELECT id FROM sales WHERE ABS(quantity) > 1
