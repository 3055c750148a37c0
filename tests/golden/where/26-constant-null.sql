-- a NULL condition keeps no row
SELECT id FROM sales WHERE NULL
