-- a comparison of arithmetic over a LEFT JOINed column is NULL for a missing column
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE NOT (c.id + 1 > s.quantity)
