INSERT INTO ranked SELECT id, RANK() OVER (ORDER BY amount) AS r FROM sales ORDER BY date
