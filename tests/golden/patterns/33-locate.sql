SELECT LOCATE('a', name), LOCATE('a', name, 3), POSITION('b' IN name) FROM customers
