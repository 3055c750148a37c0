-- GROUP BY the alias of an expression over an aggregate
SELECT store_id, COUNT(*) + 1 AS n FROM sales GROUP BY store_id, n
