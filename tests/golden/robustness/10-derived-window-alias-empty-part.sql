-- a window value's alias in a derived table is checked as the other items' are
SELECT * FROM (SELECT id, SUM(amount) OVER () AS `a.` FROM sales) AS d
