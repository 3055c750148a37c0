-- a conditional of dates is a date: its text where a text is read, a date text read as a date against it
SELECT CONCAT(city, COALESCE(CAST('2021/03/04' AS DATETIME), birth_date)) FROM customers WHERE IFNULL(CAST(name AS DATETIME), NULL) >= '2021-03-04'
