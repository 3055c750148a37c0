-- A column of a derived table is no exception.
SELECT d.x FROM (SELECT store_id AS x, quantity FROM sales) AS d GROUP BY d.x HAVING quantity > 1
