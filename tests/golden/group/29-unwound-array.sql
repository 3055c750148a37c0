SELECT COUNT(tags) FROM sales WHERE tags = 'x'
