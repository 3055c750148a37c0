-- <> of two columns is NULL where either is null or missing.
SELECT id FROM sales WHERE quantity <> store_id
