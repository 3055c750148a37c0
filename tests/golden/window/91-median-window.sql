-- MEDIAN is PERCENTILE_CONT(0.5), which the server lacks as a window function.
SELECT id, MEDIAN(amount) OVER (PARTITION BY store_id) AS m FROM sales
