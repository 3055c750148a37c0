-- A derived column holding a condition compared with 5 compares 1 or 0 with 5, not a boolean.
SELECT * FROM (SELECT quantity > 10 AS f FROM sales) AS t WHERE t.f <> 5
