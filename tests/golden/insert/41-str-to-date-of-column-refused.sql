-- STR_TO_DATE of a column may not match: refused
INSERT INTO stores (opened) SELECT STR_TO_DATE(name, '%Y-%m-%d') FROM customers
