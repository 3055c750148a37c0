-- A date written into an integer column is its digits
INSERT INTO stores (id) SELECT date FROM sales
