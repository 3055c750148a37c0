-- NTH_VALUE has no operator.
SELECT id, NTH_VALUE(amount, 2) OVER (ORDER BY date) AS n FROM sales
