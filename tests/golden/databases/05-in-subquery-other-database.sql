-- An IN subquery names its collection without a database: another database than the fact table's is refused
SELECT id FROM o1 WHERE id IN (SELECT id FROM other.o3)
