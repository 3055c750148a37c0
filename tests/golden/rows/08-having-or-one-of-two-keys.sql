-- with two keys HAVING reads the key it tests under _id
SELECT COUNT(*) FROM sales GROUP BY quantity, store_id HAVING COUNT(*) > 20 OR store_id < 3
