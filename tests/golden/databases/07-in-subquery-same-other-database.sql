-- Fact table and subquery both in another database share it: translated
SELECT id FROM other.o2 WHERE id IN (SELECT id FROM other.o3)
