-- BIT_AND over a window has no operator.
SELECT id, BIT_AND(quantity) OVER (PARTITION BY store_id) FROM sales
