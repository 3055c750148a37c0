SELECT * FROM sales WHERE amount > 1
