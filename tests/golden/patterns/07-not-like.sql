SELECT id FROM customers WHERE name NOT LIKE '%smith%'
