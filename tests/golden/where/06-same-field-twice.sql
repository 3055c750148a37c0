SELECT id FROM sales WHERE amount > 1 AND amount > 5 AND quantity = 1 AND quantity = 2
