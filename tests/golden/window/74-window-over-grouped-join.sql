-- a window over a group sum after a join reads the grouping's sum
SELECT p.category, SUM(SUM(s.quantity + p.id)) OVER () FROM sales s JOIN products p ON s.product_id = p.id GROUP BY p.category
