-- with groupFirst an ON equality between two dimensions already joined to the fact filters rows, so no grouping first
-- session: groupFirst=1
SELECT s.store_id, SUM(s.amount) FROM sales s JOIN stores st ON s.store_id = st.id JOIN customers c ON s.customer_id = c.id AND st.city = c.city GROUP BY s.store_id
