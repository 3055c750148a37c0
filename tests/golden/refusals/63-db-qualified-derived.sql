-- a derived table belongs to no database
SELECT test.d.id FROM (SELECT id FROM sales) AS d
