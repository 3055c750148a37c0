-- BETWEEN and IN lists read as values: NULL for a NULL tested value, bound or member.
SELECT quantity BETWEEN 1 AND 5, quantity NOT BETWEEN store_id AND 5, quantity IN (1, 2), quantity IN (store_id, 3), quantity NOT IN (store_id, customer_id) FROM sales
