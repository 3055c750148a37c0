-- The same for a qualified column of a joined table.
SELECT store_id, COUNT(*) FROM sales JOIN customers ON sales.customer_id = customers.id GROUP BY store_id HAVING customers.name IN ('$$ROOT', '$')
