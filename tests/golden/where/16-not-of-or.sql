SELECT id FROM sales WHERE NOT (amount > 1 OR quantity = 2)
