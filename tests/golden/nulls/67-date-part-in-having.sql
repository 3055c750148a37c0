-- HAVING tests a day computed from an aggregate
SELECT store_id FROM sales GROUP BY store_id HAVING MAX(quantity) < YEAR(MAX(quantity))
