-- a window aggregate over a group aggregate reads the grouping's sum
SELECT store_id, SUM(SUM(amount)) OVER (ORDER BY store_id) FROM sales GROUP BY store_id
