-- The subquery's condition names a column only the outer table has: refused
SELECT store_id FROM sales WHERE store_id IN (SELECT id FROM stores WHERE quantity > 2)
