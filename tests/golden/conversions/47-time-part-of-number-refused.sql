-- a time part of a number is refused: MySQL reads the number as a time of day
SELECT HOUR(quantity * 10000), MINUTE(20210304050607) FROM sales
