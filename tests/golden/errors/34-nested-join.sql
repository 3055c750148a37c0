SELECT s.id FROM sales s JOIN (customers c JOIN stores t ON c.city = t.city) ON s.customer_id = c.id
