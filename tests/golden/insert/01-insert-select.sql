INSERT INTO archive.sales SELECT id, amount FROM sales WHERE amount > 1
