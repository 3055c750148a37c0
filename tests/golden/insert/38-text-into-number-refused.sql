-- A text column written into a number column is refused: MySQL's strict mode fails on a text that is no number
INSERT INTO stores (id) SELECT name FROM customers
