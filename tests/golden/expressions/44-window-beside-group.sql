-- A window function beside GROUP BY in a derived table is refused in the error family.
SELECT * FROM (SELECT ROW_NUMBER() OVER (), quantity, SUM(quantity) FROM sales WHERE 1 = 0 GROUP BY quantity) AS sq
