-- XOR is refused by its text.
SELECT id FROM sales WHERE (quantity > 1) XOR (amount > 2)
