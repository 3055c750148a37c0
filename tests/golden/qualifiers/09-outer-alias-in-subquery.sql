SELECT id FROM sales s WHERE customer_id IN (SELECT id FROM customers c WHERE c.city = s.amount)
