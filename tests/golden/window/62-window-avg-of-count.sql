-- a window over COUNT(*) reads the grouping's count
SELECT store_id, AVG(COUNT(*)) OVER () FROM sales GROUP BY store_id
