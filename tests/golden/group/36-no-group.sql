SELECT store_id, amount FROM sales
