-- OR of two LEFT JOINed columns: each member is NULL, not true, for its own missing column
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id > 3 OR c.name = 'a'
