-- NOT (a LIKE p) is NOT LIKE: no null or missing column.
SELECT id FROM customers WHERE NOT (name LIKE 'A%')
