-- A locking clause inside an IN subquery is refused
SELECT id FROM sales WHERE id IN (SELECT id FROM customers FOR UPDATE)
