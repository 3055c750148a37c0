-- A frame whose start follows its end by the kinds of its bounds is MariaDB's error.
SELECT id, SUM(amount) OVER (ORDER BY id ROWS BETWEEN 0 FOLLOWING AND CURRENT ROW) FROM sales
