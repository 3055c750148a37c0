SELECT id FROM sales WHERE IF(amount > 100, quantity, 0) > 2
