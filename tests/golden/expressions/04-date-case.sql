-- A date column against a text in a CASE condition compares with a date.
SELECT CASE WHEN date > '2023-01-05' THEN 1 ELSE 0 END FROM sales
