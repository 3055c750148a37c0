-- NOT (a IN list) is NOT IN: no null or missing column.
SELECT id FROM sales WHERE NOT (quantity IN (1, 2))
