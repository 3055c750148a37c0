-- an IN list and a simple CASE compare a text with numbers as numbers
SELECT CASE LOWER(name) WHEN 1 THEN 'one' ELSE 'other' END FROM customers WHERE UPPER(city) IN (1, 2)
