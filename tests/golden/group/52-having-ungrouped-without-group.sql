-- Without GROUP BY only the select list lends HAVING its columns.
SELECT COUNT(*) FROM sales HAVING quantity > 1
