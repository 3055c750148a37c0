-- a number column against a text column is refused
SELECT id FROM customers WHERE city = id
