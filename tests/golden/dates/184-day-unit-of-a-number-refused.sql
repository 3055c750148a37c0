-- A day unit of EXTRACT reads a number as a time of day in MySQL: refused
SELECT EXTRACT(DAY_SECOND FROM 5) FROM products p
