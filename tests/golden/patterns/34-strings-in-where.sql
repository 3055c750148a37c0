SELECT id FROM customers WHERE SUBSTR(name, 1, 1) = 'A' AND LEFT(city, 2) = 'Os' AND RIGHT(email, 3) = 'com' AND LOCATE('x', email) > 0
