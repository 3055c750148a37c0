-- NOT of an aggregation-form comparison is true only where the comparison is plainly false.
SELECT id FROM sales WHERE NOT (quantity < store_id)
