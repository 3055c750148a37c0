-- HAVING on a computed group key keeps no group whose key is null.
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING store_id * 2 > 5
