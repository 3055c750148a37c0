-- a text computed by date arithmetic compares as that text, and as a date against a date column
SELECT s.id FROM sales s WHERE DATE_ADD('2021-01-31', INTERVAL 1 MONTH) = '2021-02-28' AND s.date >= DATE_SUB('2021-03-05', INTERVAL 1 DAY)
