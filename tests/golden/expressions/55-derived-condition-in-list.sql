-- A derived table's condition column is 1 or 0 in an IN list.
SELECT d.b IN (0, 3) FROM (SELECT quantity > 5 AS b FROM sales) d
