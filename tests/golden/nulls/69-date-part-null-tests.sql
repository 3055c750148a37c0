-- IS NULL and <=> see the NULL of a day of a number
SELECT id FROM products WHERE DAY(id) IS NULL OR NOT (MONTH(id) <=> NULL)
