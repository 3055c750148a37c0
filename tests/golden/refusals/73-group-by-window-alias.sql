-- GROUP BY a window function's alias: MariaDB's own error
SELECT ROW_NUMBER() OVER () AS w FROM sales GROUP BY w
