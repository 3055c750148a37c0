-- a boolean where a position, count or amount is read is 1 or 0
SELECT RIGHT(city, TRUE), SUBSTR(email, TRUE, TRUE), LOCATE('e', email, TRUE), DATE_ADD(birth_date, INTERVAL TRUE DAY), LEFT(city, vip), RIGHT(email, vip) FROM customers
