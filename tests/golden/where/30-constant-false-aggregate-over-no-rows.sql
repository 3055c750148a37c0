-- aggregates over the no rows a false constant keeps: one row
SELECT COUNT(*), SUM(quantity) FROM sales WHERE 0
