SELECT id FROM sales WHERE amount > discount
