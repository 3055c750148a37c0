-- An interval text that is no whole number is refused.
SELECT DATE_ADD(date, INTERVAL '1.5' DAY) FROM sales
