SELECT id FROM sales WHERE customer_id IN (SELECT id FROM customers GROUP BY id)
