-- IS [NOT] NULL, IS [NOT] TRUE and a CASE on a presence test read a missing field as NULL.
SELECT id, quantity IS NULL, amount IS NOT NULL, quantity IS TRUE, quantity IS NOT TRUE, CASE WHEN store_id IS NOT NULL THEN store_id ELSE -1 END FROM sales
