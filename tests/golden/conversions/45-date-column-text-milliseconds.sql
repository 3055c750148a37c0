-- a date column's text shows its milliseconds, as a DATETIME(3) does; a cast to DATETIME does not
SELECT CONCAT(date, 'x'), LEFT(date, 7), CONCAT(DATE_ADD(date, INTERVAL 1 DAY), ''), CONCAT(CAST(date AS DATETIME), '') FROM sales
