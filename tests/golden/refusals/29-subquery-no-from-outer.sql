-- A subquery without FROM that reads an outer column: refused
SELECT store_id FROM sales WHERE store_id IN (SELECT quantity)
