-- CONCAT of '$' writes the text as a literal, not an empty field path.
SELECT CONCAT('$', name) FROM customers
