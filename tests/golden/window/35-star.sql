SELECT *, RANK() OVER (ORDER BY amount) FROM sales
