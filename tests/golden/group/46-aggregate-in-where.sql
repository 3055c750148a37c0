SELECT store_id FROM sales WHERE SUM(amount) > 5
