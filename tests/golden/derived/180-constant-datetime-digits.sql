-- A constant DATETIME through a derived table keeps its type's digits of a second (none)
SELECT d.a, d.b FROM (SELECT CAST('2020-01-01' AS DATETIME) AS a, s.store_id AS b FROM sales s) AS d ORDER BY 1 DESC, 2
