SELECT SUBSTR(name, 2, 3), SUBSTRING(name, 2), SUBSTRING(name FROM 3 FOR 2), LEFT(name, 4), RIGHT(name, 3) FROM customers
