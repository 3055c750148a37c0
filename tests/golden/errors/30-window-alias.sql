SELECT rank() OVER w FROM sales WINDOW w AS (ORDER BY amount)
