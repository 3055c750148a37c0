-- A missing LEFT JOINed column is NOT IN a subquery without rows.
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id NOT IN (SELECT id FROM stores WHERE id > 1000)
