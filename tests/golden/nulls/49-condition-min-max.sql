-- MIN and MAX of a condition answer the number 1 or 0 (NULL only for a group of NULLs).
SELECT store_id, MAX(quantity > 5), MIN(amount < 3) FROM sales GROUP BY store_id
