SELECT id FROM customers WHERE email LIKE 'A.B+C\_%' AND name LIKE '100\%'
