-- CAST of a number with a fraction AS SIGNED rounds, as MySQL does (28).
SELECT CAST(27.92 AS SIGNED)
