-- The same when the fact table is the one in another database
SELECT id FROM other.o2 WHERE id IN (SELECT id FROM o1)
