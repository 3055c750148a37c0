SELECT id, RANK() OVER w FROM sales WINDOW w AS (ORDER BY amount)
