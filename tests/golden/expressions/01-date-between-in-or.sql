-- A date column against text bounds inside "$expr" compares with dates, as the plain WHERE does.
SELECT id FROM sales WHERE date BETWEEN '2023-02-01' AND '2023-02-10' OR quantity = product_id
