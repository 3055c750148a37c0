SELECT id FROM sales INTO @x
