SELECT -amount FROM sales
