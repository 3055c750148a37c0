-- HAVING reads an alias before a column of FROM that GROUP BY does not name: amount is sum(amount).
SELECT customer_id, sum(amount) AS amount FROM sales GROUP BY customer_id HAVING amount > 100
