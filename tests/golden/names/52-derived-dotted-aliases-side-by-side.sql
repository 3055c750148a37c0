-- Keys below one path share their document.
SELECT * FROM (SELECT id AS `a.b`, quantity AS `a.c` FROM sales) AS d
