-- aggregates in HAVING and ORDER BY after a join read fields the join passed
SELECT c.city FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY c.city HAVING MAX(s.amount) > 3 ORDER BY COUNT(s.discount)
