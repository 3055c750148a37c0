-- NTILE of a column: a count that may change from row to row, which MariaDB refuses.
SELECT id, NTILE(quantity) OVER (ORDER BY id) FROM sales
