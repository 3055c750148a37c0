-- A constant item is no column name of the target: ERROR 1136
INSERT INTO stores SELECT 1 + 1
