-- a date matches its text with the time of day ('2020-01-05 00:00:00')
SELECT id FROM sales WHERE date LIKE '2020-01%'
