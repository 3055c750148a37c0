-- with groupFirst one join key of two that is no group key makes the grouping wait for the join
-- session: groupFirst=1
SELECT s.store_id, SUM(s.amount) FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id GROUP BY s.store_id
