-- XOR is NULL as a value where a side is NULL; whole numbers are true where not 0; a derived column reads it
SELECT d.x, d.y FROM (SELECT quantity > 1 XOR amount > 2 AS x, quantity XOR store_id AS y FROM sales) d
