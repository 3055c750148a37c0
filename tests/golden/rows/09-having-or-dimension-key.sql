-- after a join HAVING reads the dimension's key in _id
SELECT c.city, COUNT(*) FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city HAVING COUNT(*) > 20 OR c.city < 'B'
