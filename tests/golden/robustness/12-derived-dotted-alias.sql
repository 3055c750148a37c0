-- an alias with dots but no empty part stays a nested key that the outer SELECT reads
SELECT * FROM (SELECT id AS `a.b` FROM sales) AS d
