-- NOT IN on a LEFT JOINed column is NULL for a missing column, never true
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id NOT IN (1, 2)
