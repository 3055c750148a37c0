-- A condition in a number column is 1 or 0, and NULL stays NULL
SELECT quantity > 2 AS x FROM sales UNION SELECT amount FROM sales
