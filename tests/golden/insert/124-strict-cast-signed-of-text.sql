-- A constant cast of a text MySQL reads only in part
INSERT INTO scratch (n) SELECT id + CAST('sh' AS SIGNED) FROM sales
