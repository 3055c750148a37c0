-- the bounds of BETWEEN computed exactly, as MySQL computes them
SELECT id, discount FROM sales WHERE discount BETWEEN 0.06 - 0.01 AND 0.06 + 0.01
