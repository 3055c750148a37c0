SELECT id FROM sales WHERE discount IS NOT NULL
