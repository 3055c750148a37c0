SELECT id FROM sales WHERE quantity = 3
