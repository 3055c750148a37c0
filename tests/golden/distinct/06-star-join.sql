-- DISTINCT * over a join, each table's columns by position
SELECT DISTINCT * FROM sales s JOIN stores t ON s.store_id = t.id
