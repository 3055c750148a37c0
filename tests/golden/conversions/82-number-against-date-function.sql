-- a number compared with a date-valued function (DATE, CAST AS DATETIME) is read as a date
SELECT id FROM sales WHERE DATE(date) = 20210304 AND CAST(date AS DATETIME) <= 20211231235959
