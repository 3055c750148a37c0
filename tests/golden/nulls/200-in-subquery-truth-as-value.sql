-- An IN subquery's truth read as a number is NULL where the subquery holds a NULL
SELECT s.customer_id, (s.customer_id IN (SELECT id FROM products WHERE price > 5)) + 1 FROM sales s
