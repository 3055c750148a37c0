-- A derived table's DATE in a UNION with a date column is a DATETIME
SELECT d.a FROM (SELECT DATE(s.date) AS a FROM sales s) AS d UNION SELECT c.birth_date FROM customers c
