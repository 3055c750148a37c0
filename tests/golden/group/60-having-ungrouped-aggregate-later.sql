-- Without GROUP BY, an aggregate in a later conjunct makes one group of all rows.
SELECT quantity FROM sales HAVING quantity > 2 AND COUNT(*) > 1
