-- DATE() between two texts
SELECT id FROM sales WHERE DATE(date) BETWEEN '2021-03-01' AND '21/03/31'
