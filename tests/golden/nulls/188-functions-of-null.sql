-- Functions of NULL are NULL as values and in IS NULL
SELECT id, quantity + NULL, CONCAT(NULL, 'a'), DAY(NULL) FROM sales WHERE quantity - NULL IS NULL
