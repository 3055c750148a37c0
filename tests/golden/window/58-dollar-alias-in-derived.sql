SELECT * FROM (SELECT id, RANK() OVER (ORDER BY amount) AS `$r` FROM sales) AS d
