-- An alias that no column hides is found in WHERE whatever its letter case.
SELECT amount * 2 AS Dbl FROM sales WHERE dbl > 5
