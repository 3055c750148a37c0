-- date arithmetic against a text without delimiters
SELECT id FROM sales WHERE DATE_ADD(date, INTERVAL 1 DAY) > '20210304'
