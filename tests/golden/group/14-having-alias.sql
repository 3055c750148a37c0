SELECT store_id AS s, COUNT(*) AS n FROM sales GROUP BY s HAVING n > 2
