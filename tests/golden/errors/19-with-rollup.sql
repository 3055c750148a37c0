SELECT store_id, sum(amount) FROM sales GROUP BY store_id WITH ROLLUP
