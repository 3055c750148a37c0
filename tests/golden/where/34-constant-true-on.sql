-- a true constant in ON is dropped
SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id AND 1
