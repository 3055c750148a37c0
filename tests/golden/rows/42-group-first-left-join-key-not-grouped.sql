-- with groupFirst a LEFT JOIN key that is no group key makes the grouping wait for the join
-- session: groupFirst=1
SELECT s.store_id, COUNT(*), MAX(s.quantity) FROM sales s LEFT JOIN customers c ON s.customer_id = c.id GROUP BY s.store_id
