-- UPPER, LOWER, SUBSTR, LEFT, MID and RIGHT of a NULL or missing text are NULL, not "".
SELECT id, UPPER(email), LOWER(city), SUBSTR(country, 2, 3), LEFT(email, 2), MID(city, 2), RIGHT(country, 3) FROM customers
