-- NOT of a comparison with a NULL value is NULL too.
SELECT id FROM sales WHERE NOT (CASE WHEN store_id > 3 THEN store_id END = 5)
