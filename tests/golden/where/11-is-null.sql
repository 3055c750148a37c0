SELECT id FROM sales WHERE discount IS NULL
