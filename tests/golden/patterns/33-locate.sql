SELECT LOCATE('a', name), LOCATE('a', name, 3), POSITION('b' IN name), INSTR(name, 'c') FROM customers
