-- GROUP BY reads a table's column before an alias of the same name
SELECT COUNT(*) AS quantity FROM sales GROUP BY quantity
