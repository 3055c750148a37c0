-- A constant under COLLATE is the constant: a query operator.
SELECT id FROM customers WHERE name = 'x' COLLATE utf8mb4_bin
