-- A number or a date written into a text column is its MySQL text
INSERT INTO stores (name, region) SELECT amount, date FROM sales
