-- HAVING reads the column GROUP BY names before an alias of the same name.
SELECT store_id, count(*) AS quantity FROM sales GROUP BY store_id, quantity HAVING quantity > 2
