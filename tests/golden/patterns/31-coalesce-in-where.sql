SELECT id FROM customers WHERE COALESCE(city, country) = 'Oslo' OR IFNULL(email, '') = ''
