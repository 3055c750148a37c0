-- an aggregate read only by the window's ORDER BY is computed by the grouping
SELECT store_id, RANK() OVER (ORDER BY SUM(amount) DESC) r FROM sales GROUP BY store_id
