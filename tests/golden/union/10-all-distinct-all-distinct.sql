-- The last distinct UNION is the last member: the whole union is distinct
SELECT id FROM sales UNION ALL SELECT id FROM customers UNION SELECT id FROM stores UNION ALL SELECT id FROM products UNION SELECT id FROM archive.sales
