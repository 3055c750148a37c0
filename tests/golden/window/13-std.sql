SELECT id, STD(amount) OVER (PARTITION BY store_id) FROM sales
