-- OVER (w ORDER BY id) of a named window is refused, not built without its partition.
SELECT SUM(amount) OVER (w ORDER BY id) FROM sales WINDOW w AS (PARTITION BY store_id)
