-- A derived table's condition column as the outer WHERE: true rows only, not false nor NULL.
SELECT * FROM (SELECT quantity > 10 AS f FROM sales) AS t WHERE t.f
