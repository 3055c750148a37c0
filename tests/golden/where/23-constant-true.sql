-- a true constant keeps every row
SELECT id FROM sales WHERE 1
