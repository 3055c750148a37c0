-- a false constant in a LEFT JOIN's ON keeps every left row, with NULLs
SELECT s.id, c.name FROM sales s LEFT JOIN customers c ON s.customer_id = c.id AND 0
