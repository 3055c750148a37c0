-- The aggregation runs on the derived table's own table, whose database counts
SELECT id FROM (SELECT id FROM other.o2) AS d WHERE id IN (SELECT id FROM o1)
