SELECT id FROM customers WHERE name LIKE 'A%' AND name LIKE '%z'
