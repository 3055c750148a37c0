SELECT id, amount FROM sales
