SELECT * FROM (SELECT id, amount FROM sales) AS d
