-- A DATE with a DATETIME makes a DATETIME column: the day at midnight, a date as the other members'
SELECT DATE(CAST('2020-01-01' AS DATETIME) + INTERVAL 1 DAY) FROM sales s UNION ALL SELECT s.date FROM sales s
