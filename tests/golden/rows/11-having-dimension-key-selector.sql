-- HAVING on a dimension's unselected key filters the dimension's own field in the selector
SELECT COUNT(*) FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city HAVING c.city LIKE 'O%'
