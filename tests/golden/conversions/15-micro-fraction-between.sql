-- BETWEEN bounds finer than milliseconds
SELECT id FROM sales WHERE date BETWEEN '2021-03-04 05:06:07.000001' AND '2021-03-05 00:00:00.999999'
