SELECT id FROM customers WHERE 'x' NOT LIKE name
