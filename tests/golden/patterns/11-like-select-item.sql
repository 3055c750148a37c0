SELECT name LIKE 'A%', name NOT LIKE '%smith%' FROM customers
