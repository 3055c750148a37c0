SELECT id FROM customers WHERE UPPER(name) NOT LIKE 'A%'
