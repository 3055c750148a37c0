-- HAVING false leaves no row, not even the one of an aggregate over no rows
SELECT COUNT(*) FROM sales HAVING 0
