-- A comparison of a LEFT JOINed column read by IF is NULL for a missing column: the ELSE branch.
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE IF(c.id < 3, 1, 0) = 1
