SELECT id FROM customers WHERE city LIKE 'O%' AND LOCATE('x', city)
