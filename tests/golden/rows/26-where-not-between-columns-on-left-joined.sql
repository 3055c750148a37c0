-- NOT BETWEEN two fact columns on a LEFT JOINed column, tested after the join: a missing column is NULL, the row is dropped
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE NOT (c.id BETWEEN s.quantity AND s.store_id)
