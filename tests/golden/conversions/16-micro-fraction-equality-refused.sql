-- no millisecond equals a text with a finer fraction: refused
SELECT id FROM sales WHERE date = '2021-03-04 05:06:07.1234'
