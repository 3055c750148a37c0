SELECT store_id AS s, SUM(quantity) AS q FROM sales GROUP BY s
