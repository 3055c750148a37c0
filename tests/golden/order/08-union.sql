SELECT id, amount FROM sales UNION SELECT id, amount FROM archive.sales ORDER BY amount
