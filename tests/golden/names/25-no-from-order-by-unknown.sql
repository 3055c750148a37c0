-- Without FROM, ORDER BY a name that is no alias is an unknown column.
SELECT 1 AS a ORDER BY b
