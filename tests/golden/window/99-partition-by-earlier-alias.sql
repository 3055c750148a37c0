-- An alias of an earlier item is no column of the window either.
SELECT quantity + 1 AS k, SUM(amount) OVER (PARTITION BY k) FROM sales
