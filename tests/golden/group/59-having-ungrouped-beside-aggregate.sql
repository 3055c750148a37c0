-- Beside an aggregate, both conditions test the groups.
SELECT id AS i, quantity AS q, SUM(amount) FROM sales GROUP BY id HAVING q > 2 AND SUM(amount) > 1
