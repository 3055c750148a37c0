-- A derived table without FROM names no column either.
SELECT * FROM (SELECT a) d
