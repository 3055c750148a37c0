-- A simple CASE over a date column reads its WHEN texts as dates, as MySQL does.
SELECT CASE date WHEN '2023-02-01' THEN 'first' WHEN '2023-02-02 10:00:00' THEN 'second' ELSE 'other' END AS d FROM sales
