SELECT id, VAR_SAMP(amount) OVER (PARTITION BY store_id) FROM sales
