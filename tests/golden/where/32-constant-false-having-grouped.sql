-- HAVING false beside an aggregate condition leaves no group
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING 0 AND COUNT(*) > 1
