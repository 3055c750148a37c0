-- A double rounds as rint() on its binary value: rint(x * 100) / 100, half to even, and
-- TRUNCATE cuts the binary product.
SELECT ROUND(amount, 2), ROUND(discount * amount, 2), TRUNCATE(amount, 1), ROUND(amount, -1), ROUND(2.5e0) FROM sales
