SELECT id FROM customers WHERE name LIKE '%smith%'
