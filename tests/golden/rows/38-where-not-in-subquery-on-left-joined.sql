-- NULL NOT IN (subquery) is NULL, or true for a subquery without rows: a missing LEFT JOINed column has no sound form, refused
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id NOT IN (SELECT id FROM stores)
