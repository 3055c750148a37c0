-- The digits of a constant's DATETIME(n) pass through nested derived tables
SELECT e.a, e.c FROM (SELECT d.a, d.c FROM (SELECT CAST('20210304' AS DATETIME) AS a, CAST('2020-01-01 01:02:03.45' AS DATETIME(2)) AS c FROM sales s) AS d) AS e
