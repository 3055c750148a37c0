INSERT INTO totals SELECT store_id, SUM(amount) AS total FROM sales GROUP BY store_id
