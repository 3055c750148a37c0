-- COUNT of a dimension's column over a partition keeps every joined row
SELECT s.id, COUNT(c.city) OVER (PARTITION BY s.store_id) FROM sales s JOIN customers c ON s.customer_id = c.id
