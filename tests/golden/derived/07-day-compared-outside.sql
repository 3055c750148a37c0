-- A DATE of a derived table is a date outside it: a text compared with it is read as a date
SELECT d.a FROM (SELECT DATE(s.date) AS a FROM sales s) AS d WHERE d.a >= '2021/03/04'
