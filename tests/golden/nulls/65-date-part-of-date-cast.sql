-- a day of a cast that gives NULL is NULL: the cast is tested
SELECT id FROM customers WHERE DAY(CAST(name AS DATE)) < 5
