SELECT store_id, amount FROM sales GROUP BY 0
