-- A derived table's condition column keeps its NULL: the outer query reads it as NULL.
SELECT t.f + 1, t.f = 0, t.f IN (0, 3) FROM (SELECT quantity > 10 AS f FROM sales) AS t WHERE t.f <> 5
