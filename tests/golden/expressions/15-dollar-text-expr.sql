-- A text beginning with "$" compared inside "$expr" is a literal, not a second field.
SELECT id FROM customers WHERE name = '$b' OR email = city
