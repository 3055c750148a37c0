-- a true constant in HAVING is dropped
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING 1 AND COUNT(*) > 1
