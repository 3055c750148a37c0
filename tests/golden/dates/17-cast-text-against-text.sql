-- a text cast to a date is a date constant: the text it is compared with is read as a date
SELECT s.id FROM sales s WHERE CAST('2021/03/04' AS DATETIME) <= '2021-03-04'
