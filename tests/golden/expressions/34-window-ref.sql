-- OVER (w) of a named window is refused as bare OVER w is, not built without its partition.
SELECT SUM(amount) OVER (w) FROM sales WINDOW w AS (PARTITION BY store_id)
