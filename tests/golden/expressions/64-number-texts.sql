-- Numbers read as texts take MySQL's text: an exact number with its scale (10.0, 0.50), a
-- double of fixed decimals with them, another double in full or as 4.2e19 without a plus sign.
SELECT CAST(10.0 AS CHAR), CAST(ROUND(amount, 2) AS CHAR), CONCAT('x', quantity * 0.25), CAST(amount * 1e20 AS CHAR), CAST(amount / 1e20 AS CHAR) FROM sales
