-- an aggregate only in ORDER BY after a join: the join passes the fact field it sums
SELECT c.city FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city ORDER BY SUM(s.quantity) DESC, c.city LIMIT 3
