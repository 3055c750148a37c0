SELECT store_id, COUNT(*) FROM sales GROUP BY store_id WITH ROLLUP
