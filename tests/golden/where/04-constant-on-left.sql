SELECT id FROM sales WHERE 10 < amount
