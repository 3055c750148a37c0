-- A locking clause inside a derived table is refused
SELECT id FROM (SELECT id FROM sales FOR UPDATE) AS d
