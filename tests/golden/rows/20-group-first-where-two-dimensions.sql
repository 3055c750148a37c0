-- with groupFirst a WHERE equality between two joined dimensions filters rows, so no grouping before the join
-- session: groupFirst=1
SELECT s.store_id, SUM(s.amount) FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id WHERE st.city = c.city GROUP BY s.store_id
