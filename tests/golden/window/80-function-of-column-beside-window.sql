-- The same under a function.
SELECT COALESCE(quantity, 0) + COUNT(*) OVER () FROM sales
