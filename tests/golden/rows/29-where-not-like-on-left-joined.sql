-- NOT LIKE on a LEFT JOINed column is NULL for a missing column, never true
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.name NOT LIKE 'a%'
