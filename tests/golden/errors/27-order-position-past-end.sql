SELECT store_id FROM sales ORDER BY 2
