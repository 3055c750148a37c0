SELECT id FROM sales WHERE customer_id = ANY (SELECT id FROM customers WHERE vip = 1)
