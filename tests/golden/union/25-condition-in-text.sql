-- A condition in a text column is '1' or '0', and NULL stays NULL
SELECT name FROM stores UNION ALL SELECT discontinued FROM products
