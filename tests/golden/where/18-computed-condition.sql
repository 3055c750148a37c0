SELECT id FROM sales WHERE amount * quantity > 100
