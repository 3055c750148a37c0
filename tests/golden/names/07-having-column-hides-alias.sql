-- HAVING prefers the grouped column discount over the alias discount of count(*).
SELECT customer_id, count(*) AS discount FROM sales GROUP BY customer_id, discount HAVING discount > 0.5
