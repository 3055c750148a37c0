-- a false constant in an inner join's ON keeps no row
SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id AND 0
