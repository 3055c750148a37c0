-- an average and sums and maxima of quotients of integers are written with four decimals
SELECT s.store_id, CONCAT(AVG(s.quantity), ''), CAST(SUM(s.quantity / 4) AS CHAR), CAST(MAX(s.quantity / 3) AS CHAR) FROM sales s GROUP BY s.store_id
