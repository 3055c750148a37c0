-- a time after a T, hours and minutes without seconds and a fraction read as MySQL reads them
SELECT id FROM sales WHERE date > CAST('2021-03-04T05:06:07.250' AS DATETIME) AND date < CAST('2021-03-05 05:06' AS DATETIME)
