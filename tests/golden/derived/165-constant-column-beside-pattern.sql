-- a derived table's constant column is no field for an equal LIKE pattern or IF operand
SELECT * FROM (SELECT 'a' AS x, name FROM customers) d WHERE name LIKE 'a' OR IF(name = 'b', 'a', 'c') = 'a'
