-- A text column where a number is read is read in each row: an integer for a length or a unit
-- count, the leading number for a decimal cast.
SELECT LEFT(city, name), SUBSTR(city, 2, name), CAST(name AS DECIMAL(10,2)), DATE_ADD(birth_date, INTERVAL name DAY), DATE_ADD(birth_date, INTERVAL LOWER(name) SECOND) FROM customers
