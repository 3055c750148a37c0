-- An alias is found in HAVING whatever its letter case.
SELECT customer_id, count(*) AS N FROM sales GROUP BY customer_id HAVING n > 1
