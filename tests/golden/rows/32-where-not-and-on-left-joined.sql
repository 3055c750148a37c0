-- NOT of an AND becomes an OR: the member on the LEFT JOINed column tests its presence
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE NOT (c.id > 3 AND s.store_id = 1)
