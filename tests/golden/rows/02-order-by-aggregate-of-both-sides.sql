-- an ORDER BY aggregate over fact and dimension columns: the join passes both
SELECT c.city FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city ORDER BY AVG(s.amount * c.id)
