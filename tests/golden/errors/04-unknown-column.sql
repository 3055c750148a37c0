SELECT nothere FROM sales s JOIN customers c ON s.customer_id = c.id
