-- A derived table cannot write a key and a key below it as two columns.
SELECT * FROM (SELECT id AS `a.b`, quantity AS a FROM sales) AS d
