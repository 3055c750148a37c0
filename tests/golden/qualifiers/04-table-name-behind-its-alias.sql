SELECT id FROM sales s ORDER BY sales.id
