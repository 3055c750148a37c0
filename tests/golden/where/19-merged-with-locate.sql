SELECT id FROM customers WHERE city > 'A' AND LOCATE('x', city)
