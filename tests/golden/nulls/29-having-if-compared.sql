-- HAVING reads an IF over aggregates as its value: NULL holds no group.
SELECT store_id, SUM(quantity) FROM sales GROUP BY store_id HAVING IF(SUM(quantity) > 10, MAX(amount), NULL) > 5
