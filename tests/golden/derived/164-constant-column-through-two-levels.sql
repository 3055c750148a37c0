-- a constant column passed through two derived tables is no field for an equal text
SELECT * FROM (SELECT * FROM (SELECT 'a' AS x, name FROM customers) e) d WHERE name = 'a'
