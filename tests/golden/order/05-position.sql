SELECT id, amount FROM sales ORDER BY 2 DESC
