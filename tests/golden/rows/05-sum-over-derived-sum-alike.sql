-- SUM(d.amount) prints like the derived table's SUM(amount) and still sums the outer rows
SELECT MAX(n), SUM(d.amount) FROM (SELECT product_id, COUNT(*) AS n, SUM(amount) AS amount FROM sales GROUP BY product_id) d
