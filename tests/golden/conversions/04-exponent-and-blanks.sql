-- blanks around the number and an exponent are read as MySQL reads them
SELECT id FROM sales WHERE amount > ' 1e1 '
