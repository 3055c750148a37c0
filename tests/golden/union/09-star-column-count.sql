-- The width of * is that of the table's columns
SELECT * FROM archive.sales UNION SELECT id FROM sales
