-- A DATE grouped in a derived table is still a DATE outside it
SELECT d.a, d.b FROM (SELECT DATE(s.date) AS a, COUNT(*) AS b FROM sales s GROUP BY DATE(s.date)) AS d
