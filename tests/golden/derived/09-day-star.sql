-- The columns of a derived table's * keep their DATE type
SELECT * FROM (SELECT DATE(c.birth_date) AS a, COALESCE(DATE(c.birth_date), DATE(c.birth_date)) AS b FROM customers c) AS d
