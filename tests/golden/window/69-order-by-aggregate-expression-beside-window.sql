-- an expression of an aggregate in ORDER BY reads the aggregate the window stage carried
SELECT store_id, ROW_NUMBER() OVER (ORDER BY store_id) FROM sales GROUP BY store_id ORDER BY MAX(amount) + 1 DESC
