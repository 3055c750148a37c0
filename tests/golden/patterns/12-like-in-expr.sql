SELECT id FROM customers WHERE name LIKE 'A%' OR LENGTH(name) > 3
