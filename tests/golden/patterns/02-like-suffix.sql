SELECT id FROM customers WHERE email LIKE '%@example.com'
