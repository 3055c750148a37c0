SELECT id, AVG(amount * quantity) OVER (ORDER BY date) FROM sales
