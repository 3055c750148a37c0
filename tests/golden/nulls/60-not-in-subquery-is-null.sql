-- A NULL NOT IN answer tested by IS NULL.
SELECT id FROM sales WHERE (store_id NOT IN (SELECT id FROM stores)) IS NULL
