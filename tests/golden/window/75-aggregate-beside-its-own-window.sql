-- COUNT(*) of each group beside COUNT(*) OVER () over the groups: two values.
SELECT store_id, COUNT(*) c, COUNT(*) OVER () w FROM sales GROUP BY store_id
