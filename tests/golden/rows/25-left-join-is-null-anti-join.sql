-- The anti-join WHERE c.id IS NULL after a LEFT JOIN keeps the rows without a match: no presence test.
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id IS NULL
