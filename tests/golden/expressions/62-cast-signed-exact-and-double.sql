-- CAST AS SIGNED rounds an exact number half away from zero (1) and a double half to even.
SELECT CAST(quantity * 0.5 AS SIGNED), CAST(amount AS SIGNED), CAST(-0.5 AS SIGNED) FROM sales
