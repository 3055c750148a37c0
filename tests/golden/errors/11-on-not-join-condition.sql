SELECT s.id FROM sales s JOIN customers c ON s.customer_id = c.id AND c.vip = 1
