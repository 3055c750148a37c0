-- A column both tables have is the subquery's own, as MySQL resolves it
SELECT store_id FROM sales WHERE store_id IN (SELECT id FROM stores WHERE id > 2)
