-- a window aggregate over a dimension's column keeps every joined row, no grouping
SELECT s.id, MAX(p.id) OVER () FROM sales s JOIN products p ON s.product_id = p.id
