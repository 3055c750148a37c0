SELECT id FROM sales UNION ALL SELECT id FROM archive.sales
