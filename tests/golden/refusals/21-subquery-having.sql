SELECT id FROM sales WHERE customer_id IN (SELECT id FROM customers HAVING id > 1)
