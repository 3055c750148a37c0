-- a derived table's item named by an empty alias is refused: an empty key names no field
SELECT * FROM (SELECT id AS `` FROM sales) AS d
