-- An alias is found in ORDER BY whatever its letter case.
SELECT quantity + 1 AS Total FROM sales ORDER BY total
