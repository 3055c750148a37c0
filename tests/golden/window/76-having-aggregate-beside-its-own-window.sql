-- HAVING reads the group's COUNT(*), not the window's.
SELECT store_id, COUNT(*) OVER () w FROM sales GROUP BY store_id HAVING COUNT(*) > 3
