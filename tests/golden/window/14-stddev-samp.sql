SELECT id, STDDEV_SAMP(amount) OVER (PARTITION BY store_id) FROM sales
