-- arithmetic and SUM read a text as its number
SELECT LOWER(name) * 2, SUM(UPPER(city)) FROM customers
