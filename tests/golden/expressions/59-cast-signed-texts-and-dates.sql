-- CAST AS SIGNED reads a text as the integer it begins with (0 when none), a date as its digits,
-- and gives a 64-bit integer, as MySQL does.
SELECT CAST(`payment.method` AS SIGNED), CAST(date AS SIGNED), CAST(id AS SIGNED) FROM sales
