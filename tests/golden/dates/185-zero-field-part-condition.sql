-- A zero-date part of a computed number in a condition
SELECT p.id FROM products p WHERE MONTH(p.id - p.id) = 0 AND YEAR(p.id * 10000 + 20200000) > 2020
