-- an equal fraction compared outside stays a fraction
SELECT * FROM (SELECT 1.5 AS x, id, amount FROM sales) d WHERE amount < 1.5
