-- a comparison with a NULL day is NULL as a value, and IF and CASE take no branch on it
SELECT id, id < DAY(id), CASE WHEN id >= MONTH(id) THEN 1 ELSE 0 END, IF(id < YEAR(id), 'a', 'b') FROM products
