SELECT id FROM sales ORDER BY amount, amount + 1
