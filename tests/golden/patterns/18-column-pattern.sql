SELECT name LIKE city FROM customers
