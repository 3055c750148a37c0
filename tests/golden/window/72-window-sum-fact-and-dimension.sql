-- a window sum mixing fact and dimension columns keeps every joined row
SELECT s.id, SUM(s.quantity + p.id) OVER (PARTITION BY p.category) FROM sales s JOIN products p ON s.product_id = p.id
