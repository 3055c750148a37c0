-- The item names a column only the outer table has (MySQL: a correlated subquery): refused
SELECT store_id FROM sales WHERE store_id IN (SELECT quantity FROM stores)
