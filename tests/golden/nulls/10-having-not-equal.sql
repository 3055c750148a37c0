-- HAVING with <> keeps no group whose aggregate is null.
SELECT store_id, MAX(quantity) AS m FROM sales GROUP BY store_id HAVING m <> 3
