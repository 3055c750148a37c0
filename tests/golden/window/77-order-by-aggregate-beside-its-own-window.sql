-- ORDER BY reads the group's COUNT(*), carried by the window stage.
SELECT store_id, SUM(amount) OVER () w FROM sales GROUP BY store_id ORDER BY SUM(amount)
