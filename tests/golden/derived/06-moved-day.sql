-- A day moved by a day in a derived table is a DATE outside it
SELECT d.a FROM (SELECT DATE(c.birth_date) + INTERVAL 1 DAY AS a FROM customers c) AS d
