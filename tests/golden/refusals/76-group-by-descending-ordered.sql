-- ORDER BY orders the groups before GROUP BY's directions
SELECT store_id, COUNT(*) AS n FROM sales GROUP BY store_id DESC ORDER BY n, store_id LIMIT 3
