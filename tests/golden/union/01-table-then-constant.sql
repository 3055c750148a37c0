-- A member without a table reads one row, whatever the first member reads
SELECT id FROM sales UNION ALL SELECT 7
