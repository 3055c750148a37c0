-- Text functions read a number or a date as MySQL's text of it.
SELECT CONCAT('a', quantity), CONCAT(date, 'x'), LENGTH(amount), LEFT(date, 7) FROM sales
