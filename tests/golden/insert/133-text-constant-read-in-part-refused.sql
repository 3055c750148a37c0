-- A text constant read only in part beside a column
INSERT INTO scratch (n) SELECT id + '3x' FROM customers
