-- The union pipeline appends in the current database: another target database is refused
INSERT INTO archive.sales SELECT id FROM sales UNION SELECT id FROM customers
