-- GROUP BY an aggregate's alias: MySQL's own error
SELECT COUNT(*) AS n FROM sales GROUP BY n
