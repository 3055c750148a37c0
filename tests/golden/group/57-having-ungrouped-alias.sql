-- HAVING reads a column outside the group keys by its alias: the value the group keeps, after grouping.
SELECT store_id AS s, customer_id AS c FROM sales GROUP BY store_id HAVING c > 2
