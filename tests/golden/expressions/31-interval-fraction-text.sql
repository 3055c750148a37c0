-- An interval text of a whole unit is read as MySQL reads an integer in it: '1.5' is 1.
SELECT DATE_ADD(date, INTERVAL '1.5' DAY) FROM sales
