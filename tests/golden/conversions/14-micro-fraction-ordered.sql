-- a fraction finer than milliseconds keeps MySQL's answer on whole milliseconds
SELECT id FROM sales WHERE date >= '2021-03-04 05:06:07.1234' AND '2021-03-05 05:06:07.9999' > date
