-- IN a subquery beside another condition in OR.
SELECT id FROM sales WHERE store_id IN (SELECT id FROM stores WHERE id > 5) OR quantity > 3
