SELECT id FROM sales UNION SELECT id FROM archive.sales LIMIT 4
