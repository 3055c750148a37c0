-- A LIMIT without ORDER BY keeps any of the groups
SELECT p.category FROM sales s JOIN products p ON s.product_id = p.id GROUP BY p.category LIMIT 3
