-- SUM, AVG and COUNT of a condition skip the rows where it is NULL.
SELECT store_id, SUM(quantity > 5), AVG(amount < 3), COUNT(quantity > 5) FROM sales GROUP BY store_id
