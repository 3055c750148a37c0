-- a text against a computed number is read as a number too
SELECT id FROM sales WHERE quantity + 1 <> '4'
