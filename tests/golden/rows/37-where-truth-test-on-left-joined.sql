-- IS NOT TRUE of a comparison of a LEFT JOINed column is true for a missing column in SQL, false by the backend's ordering: refused
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE (c.id < s.quantity) IS NOT TRUE
