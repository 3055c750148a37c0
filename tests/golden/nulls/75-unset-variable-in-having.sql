-- HAVING against a variable never set keeps no group
SELECT store_id FROM sales GROUP BY store_id HAVING SUM(quantity) > @v
