-- NOWAIT changes nothing: still a locking read
SELECT id FROM sales FOR UPDATE NOWAIT
