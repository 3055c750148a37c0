-- a window aggregate over a group sum, named in ORDER BY, sorts by the window's field
SELECT store_id, SUM(SUM(amount)) OVER (ORDER BY store_id) r FROM sales GROUP BY store_id ORDER BY r
