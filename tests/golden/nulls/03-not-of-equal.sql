-- NOT (a = 1) is NULL for a null column: the row is not kept.
SELECT id FROM sales WHERE NOT (quantity = 5)
