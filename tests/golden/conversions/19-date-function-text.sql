-- a date function compared with a text reads the text as a date
SELECT id FROM sales WHERE DATE(date) = '2021-03-04'
