-- A text read as a number in a window's sort key
INSERT INTO scratch (n) SELECT ROW_NUMBER() OVER (ORDER BY city + 1) FROM customers
