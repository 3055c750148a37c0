SELECT tags FROM sales WHERE tags = 'red'
