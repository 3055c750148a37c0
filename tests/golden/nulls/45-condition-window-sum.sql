-- A window SUM of a condition skips the rows where it is NULL.
SELECT id, SUM(quantity <> 4) OVER (PARTITION BY store_id) FROM sales
