SELECT d.id, RANK() OVER (ORDER BY d.total DESC) FROM (SELECT id, amount + discount AS total FROM sales) AS d
