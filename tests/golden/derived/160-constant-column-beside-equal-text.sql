-- a derived table's constant column is no field for an equal text compared outside
SELECT * FROM (SELECT 'a' AS x, name FROM customers) d WHERE name = 'a'
