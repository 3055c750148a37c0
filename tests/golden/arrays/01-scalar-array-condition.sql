SELECT id FROM sales WHERE tags = 'red'
