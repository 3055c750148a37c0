SELECT id FROM (SELECT id FROM sales UNION SELECT id FROM customers) d
