-- An integer in a window's ORDER BY orders nothing; the window keeps its other keys.
SELECT id, SUM(amount) OVER (PARTITION BY store_id ORDER BY 2, date) FROM sales
