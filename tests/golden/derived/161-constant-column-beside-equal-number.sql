-- an equal number compared outside stays a number, in a comparison and in a computed operand
SELECT * FROM (SELECT 3 AS x, id, store_id FROM sales) d WHERE store_id = 3 AND store_id + 0 > 3
