SELECT id FROM customers WHERE name NOT LIKE 'A%' AND name <> 'Bob' AND city = 'Oslo'
