-- A DATE of a derived table read as a text is the day's text
SELECT CONCAT(d.a, '!'), YEAR(d.a) FROM (SELECT DATE(s.date) AS a FROM sales s) AS d
