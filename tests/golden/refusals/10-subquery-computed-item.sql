SELECT id FROM sales WHERE customer_id IN (SELECT id + 1 FROM customers)
