-- XOR is true where exactly one side holds; a NULL side keeps no row
SELECT id FROM sales WHERE quantity > 1 XOR amount > 2
