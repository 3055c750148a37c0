-- a window item named in ORDER BY is computed by the window stage only
SELECT store_id, RANK() OVER (ORDER BY store_id) r FROM sales GROUP BY store_id ORDER BY r
