SELECT store_id FROM sales GROUP BY store_id ORDER BY COUNT(*) DESC, store_id
