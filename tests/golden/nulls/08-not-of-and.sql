-- NOT (a = 1 AND b = 2) keeps a row only where one side is plainly false.
SELECT id FROM sales WHERE NOT (quantity = 1 AND store_id = 2)
