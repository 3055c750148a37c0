-- a computed text against a number is compared as MySQL's number of the text (0 for none)
SELECT id FROM products WHERE LOWER(category) > 1 OR MID(name, 2, 2) <> 0.5
