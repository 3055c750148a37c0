-- UNION ALL after a distinct UNION needs two de-duplication rules; the command has one flag: refused
SELECT id FROM sales UNION SELECT id FROM customers UNION ALL SELECT id FROM stores
