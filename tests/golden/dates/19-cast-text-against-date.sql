-- date casts of texts compared with a date column and with a text
SELECT s.id FROM sales s WHERE s.date >= CAST('21/03/04' AS DATE) AND CAST('2021-03-04' AS DATE) < '2021-03-04 00:00:01'
