-- BETWEEN on the path x.y and the column x__y bounds each field
SELECT t.id FROM t JOIN d ON t.`x.y` BETWEEN d.lo AND d.hi AND t.x__y BETWEEN d.lo AND d.hi
