-- a time that does not read makes the cast NULL, as MySQL's cast; a comparison with it is refused as one with NULL
SELECT id FROM sales WHERE date > CAST('2021-03-04 25:00:00' AS DATETIME)
