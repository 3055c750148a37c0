-- A fraction written into an integer column is rounded to the nearest integer
INSERT INTO stores (id) SELECT amount FROM sales
