SELECT 'x', amount - discount, RANK() OVER (ORDER BY amount) FROM sales
