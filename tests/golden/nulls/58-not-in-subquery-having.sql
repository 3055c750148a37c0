-- HAVING with NOT IN over a group key.
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING store_id NOT IN (SELECT id FROM stores WHERE id > 5)
