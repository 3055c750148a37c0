-- comparisons, IN, BETWEEN and IS NULL of constants are decided once
SELECT id FROM sales WHERE 3 BETWEEN 1 AND 5 AND 2 NOT IN (1, 3) AND NOT (NULL IS NULL AND 1 - 1)
