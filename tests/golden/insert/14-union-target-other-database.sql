-- The union pipeline appends in the current database: another target database is refused
INSERT INTO archive.sales (id) SELECT id FROM sales UNION SELECT id FROM customers
