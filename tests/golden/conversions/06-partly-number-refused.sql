-- a text MySQL reads only in part as a number is refused
SELECT id FROM sales WHERE quantity = '3abc'
