-- IS NOT TRUE of a comparison of a LEFT JOINed column is true for a missing column, as in SQL.
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE (c.id < s.quantity) IS NOT TRUE
