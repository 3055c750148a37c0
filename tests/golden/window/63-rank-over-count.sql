-- RANK() ordered by COUNT(*) reads the grouping's count
SELECT store_id, RANK() OVER (ORDER BY COUNT(*)) FROM sales GROUP BY store_id
