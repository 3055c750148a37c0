-- a table aliased beside a derived table named like it keeps its own columns
SELECT quantity FROM (SELECT id FROM customers) AS sales JOIN sales s2 ON sales.id = s2.id
