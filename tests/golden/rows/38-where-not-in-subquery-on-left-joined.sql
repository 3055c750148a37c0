-- NULL NOT IN (subquery) is NULL, or true for a subquery without rows: a missing LEFT JOINed column is tested as NULL
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id NOT IN (SELECT id FROM stores)
