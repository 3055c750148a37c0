SELECT id, NTILE(4) OVER (ORDER BY amount) FROM sales
