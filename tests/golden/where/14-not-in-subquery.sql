SELECT id FROM sales WHERE customer_id NOT IN (SELECT id FROM customers)
