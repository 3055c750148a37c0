-- IN and NOT IN as values are TRUE, FALSE or NULL.
SELECT id, store_id IN (SELECT id FROM stores), store_id NOT IN (SELECT id FROM stores WHERE id > 5), customer_id NOT IN (SELECT id FROM stores WHERE id > 1000) FROM sales
