-- The same column by its own name, over groups of mostly one row each.
SELECT id, quantity FROM sales GROUP BY id HAVING quantity > 2
