-- a comparison of a LEFT JOINed column read by IF would see a missing column below 3, not NULL: refused
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE IF(c.id < 3, 1, 0) = 1
