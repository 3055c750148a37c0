SELECT s.id FROM sales s RIGHT JOIN customers c ON s.customer_id = c.id
