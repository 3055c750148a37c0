-- HAVING in aggregation form keeps no group whose MIN, MAX or AVG is NULL (every value NULL).
SELECT store_id FROM sales GROUP BY store_id HAVING SUM(quantity) < MAX(amount)
