-- with groupFirst a WHERE range between two joined dimensions filters rows, so no grouping before the join
-- session: groupFirst=1
SELECT s.store_id, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id WHERE st.opened < c.birth_date GROUP BY s.store_id
