-- A GROUP BY column read through its table's name.
SELECT store_id, COUNT(*) FROM sales GROUP BY store_id HAVING sales.store_id > 1
