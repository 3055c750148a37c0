-- a NULL column of a derived table is no field for the NULL of <=>
SELECT * FROM (SELECT NULL AS x, id, store_id FROM sales) d WHERE store_id <=> NULL
