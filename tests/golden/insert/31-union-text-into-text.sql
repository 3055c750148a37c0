-- A text column takes the union's texts: the number member sends its text
INSERT INTO stores (name) SELECT id FROM sales UNION SELECT name FROM stores
