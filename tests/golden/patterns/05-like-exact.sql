SELECT id FROM customers WHERE city LIKE 'Oslo'
