SELECT id FROM customers WHERE 'x' LIKE name
