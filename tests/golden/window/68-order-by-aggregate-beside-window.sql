-- an aggregate only in ORDER BY is carried by the window stage and sorted by its field
SELECT store_id, ROW_NUMBER() OVER (ORDER BY store_id) FROM sales GROUP BY store_id ORDER BY MAX(amount) DESC
