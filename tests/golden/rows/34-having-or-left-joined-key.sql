-- HAVING that ORs a LEFT JOINed group key with an aggregate: the group of rows without a match has a NULL key
SELECT c.city, COUNT(*) FROM sales s LEFT JOIN customers c ON s.customer_id = c.id GROUP BY c.city HAVING c.city <> 'x' OR COUNT(*) > 2
