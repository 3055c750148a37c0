-- INTERVAL '7' DAY counts 7 days, not a text times a day.
SELECT DATE_ADD(date, INTERVAL '7' DAY) FROM sales
