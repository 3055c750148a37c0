-- A constant cast that reads no date, inside a function of a column
INSERT INTO scratch (d) SELECT COALESCE(CAST('2023' AS DATETIME), date) FROM sales
