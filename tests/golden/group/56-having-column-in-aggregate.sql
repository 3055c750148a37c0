-- Inside an aggregate HAVING reads every column.
SELECT store_id FROM sales GROUP BY store_id HAVING MAX(quantity) > 1
