-- NTILE of a negative count is refused as NTILE(0) is.
SELECT id, NTILE(-1) OVER (ORDER BY id) FROM sales
