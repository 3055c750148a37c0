SELECT id, DENSE_RANK() OVER (PARTITION BY store_id ORDER BY amount DESC, date) FROM sales
