-- a false constant without a table keeps no row
SELECT 1 FROM DUAL WHERE 0
