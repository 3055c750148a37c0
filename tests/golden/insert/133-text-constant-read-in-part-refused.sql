-- A text constant read only in part beside a column
INSERT INTO stores (id) SELECT id + '3x' FROM customers
