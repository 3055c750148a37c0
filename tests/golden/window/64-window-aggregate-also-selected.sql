-- the inner aggregate selected under an alias is read from the grouping, not refused
SELECT store_id, SUM(amount) s, RANK() OVER (ORDER BY SUM(amount) DESC) r FROM sales GROUP BY store_id
