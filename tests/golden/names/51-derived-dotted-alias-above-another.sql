-- Nor a dotted key and one below it.
SELECT * FROM (SELECT id AS `a.b`, quantity AS `a.b.c` FROM sales) AS d
