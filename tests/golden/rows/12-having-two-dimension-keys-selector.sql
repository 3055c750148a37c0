-- HAVING on two unselected dimension keys: both name the dimension's own fields
SELECT SUM(s.amount) FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city, c.country HAVING c.country = 'NO' AND c.city > 'B'
