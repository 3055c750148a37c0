-- A NULL IN answer under NOT and OR keeps no row where SQL's answer is NULL.
SELECT id FROM sales WHERE NOT (store_id IN (SELECT id FROM stores) OR quantity > 3)
