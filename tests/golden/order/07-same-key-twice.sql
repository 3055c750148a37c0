SELECT id FROM sales ORDER BY amount, amount DESC
