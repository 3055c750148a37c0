-- a comparison reads a cast of a text that is no date as the zero date, below every date: no test of the cast
SELECT id FROM customers WHERE CAST(name AS DATE) < birth_date
