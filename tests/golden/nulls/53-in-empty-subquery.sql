-- IN a subquery without rows is false.
SELECT id FROM sales WHERE customer_id IN (SELECT id FROM stores WHERE id > 1000)
