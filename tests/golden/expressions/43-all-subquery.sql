-- > ALL of a subquery is refused by its text.
SELECT id FROM sales WHERE quantity > ALL (SELECT id FROM customers)
