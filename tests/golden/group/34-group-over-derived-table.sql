SELECT COUNT(*), MAX(d.total) FROM (SELECT store_id AS s, SUM(amount) AS total FROM sales GROUP BY store_id) AS d
