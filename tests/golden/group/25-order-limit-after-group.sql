SELECT store_id, SUM(amount) AS total FROM sales GROUP BY store_id ORDER BY total DESC LIMIT 10 OFFSET 5
