-- a false constant keeps no row
SELECT id FROM sales WHERE 0
