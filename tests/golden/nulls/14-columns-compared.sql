-- A comparison of two columns in aggregation form holds only where both are present.
SELECT id FROM sales WHERE quantity < store_id
