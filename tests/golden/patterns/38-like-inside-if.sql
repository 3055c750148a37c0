SELECT IF(name LIKE 'A%', 1, 0) FROM customers
