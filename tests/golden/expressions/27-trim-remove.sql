-- TRIM of a remove string other than ' ' is refused rather than dropped.
SELECT TRIM(BOTH 'x' FROM name) FROM customers
