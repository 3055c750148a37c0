-- NOT IN is refused across databases like IN
SELECT id FROM o1 WHERE id NOT IN (SELECT id FROM other.o3)
