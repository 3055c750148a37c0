-- A constant first member does not make the union's column a constant to sort by
SELECT 7 AS x UNION ALL SELECT quantity FROM sales ORDER BY x LIMIT 3
