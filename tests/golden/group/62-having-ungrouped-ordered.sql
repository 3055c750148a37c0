-- With ORDER BY on the same alias.
SELECT id AS i, quantity AS q FROM sales GROUP BY id HAVING q > 2 ORDER BY q, i
