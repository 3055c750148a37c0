-- A locking read is refused, not turned into a write of its own table
SELECT id FROM sales FOR UPDATE
