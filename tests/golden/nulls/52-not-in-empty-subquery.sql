-- NOT IN a subquery without rows is true, for a NULL column too.
SELECT id FROM sales WHERE customer_id NOT IN (SELECT id FROM stores WHERE id > 1000)
