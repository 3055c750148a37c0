-- a number against a text column: MySQL converts every row, refused
SELECT id FROM customers WHERE name = 5
