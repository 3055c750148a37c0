SELECT id FROM sales WHERE nosuch.x > 5
