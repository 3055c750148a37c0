-- LEADING and TRAILING remove strings are refused as well.
SELECT TRIM(TRAILING 'x' FROM name) FROM customers
