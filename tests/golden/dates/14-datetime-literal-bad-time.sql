-- a time that does not read gives no constant, never midnight of the day
SELECT id FROM sales WHERE date > CAST('2021-03-04 25:00:00' AS DATETIME)
