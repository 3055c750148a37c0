-- <=> on a LEFT JOINed column keeps the row without a match whose other side is NULL: no presence test, a missing column reads as NULL
SELECT s.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id <=> s.quantity
