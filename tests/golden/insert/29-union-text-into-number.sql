-- A number column cannot take the texts a UNION's text column made of numbers
INSERT INTO stores (id) SELECT id FROM sales UNION SELECT name FROM stores
