-- inside a derived table a window over a dimension's column keeps every row
SELECT d.id, d.m FROM (SELECT s.id, MAX(p.id) OVER () m FROM sales s JOIN products p ON s.product_id = p.id) d
