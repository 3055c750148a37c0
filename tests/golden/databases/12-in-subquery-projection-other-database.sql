-- An IN subquery used as a value is refused across databases too
SELECT id IN (SELECT id FROM other.o3) AS found FROM o1
