-- An alias is found in GROUP BY whatever its letter case.
SELECT quantity + 1 AS Total FROM sales GROUP BY total
