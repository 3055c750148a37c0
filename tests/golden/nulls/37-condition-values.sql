-- Comparisons read as values or as numbers are NULL where an operand is NULL or missing.
SELECT quantity > 10, (quantity > 1) = 2, (quantity <> 4) - amount, -(amount > 1), name LIKE 'A%' FROM sales JOIN customers ON sales.customer_id = customers.id
