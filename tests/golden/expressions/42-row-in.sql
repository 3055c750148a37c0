-- A row IN is refused by its text.
SELECT id FROM sales WHERE (quantity, amount) IN ((1, 2))
