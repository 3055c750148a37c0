SELECT id FROM sales WHERE tags LIKE 'r%'
