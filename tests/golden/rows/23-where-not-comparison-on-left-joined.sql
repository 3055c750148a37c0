-- a negated comparison on a LEFT JOINed table's column is false when that column is missing, as NOT NULL is NULL in SQL
SELECT s.id, c.name FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE NOT (c.id > s.quantity)
