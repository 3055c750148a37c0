SELECT id FROM sales WHERE customer_id IN (SELECT DISTINCT id FROM customers)
