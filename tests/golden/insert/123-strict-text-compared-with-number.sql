-- A constant condition that reads a text as a number
INSERT INTO stores (name) SELECT name FROM customers WHERE -1 < 'card'
