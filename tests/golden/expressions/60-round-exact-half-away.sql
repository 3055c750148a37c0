-- An exact number rounds half away from zero on its decimal digits: -0.3, -1 (never -0),
-- 0.29, 130; an integer to negative places too.
SELECT ROUND(-0.25, 1), ROUND(0.5 - store_id, 0), TRUNCATE(0.29, 2), ROUND(quantity, -1), ROUND(quantity * 0.5) FROM sales
