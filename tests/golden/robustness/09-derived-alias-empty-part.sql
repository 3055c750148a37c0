-- a derived table's alias with an empty dotted part would write a key no document can hold
SELECT * FROM (SELECT id AS `a..b` FROM sales) AS d
