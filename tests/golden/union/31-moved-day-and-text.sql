-- A day moved by days stays a DATE: its text in a text column has no time
SELECT DATE_SUB(DATE(s.date), INTERVAL 1 DAY) FROM sales s UNION SELECT c.name FROM customers c
