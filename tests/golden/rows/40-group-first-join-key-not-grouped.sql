-- with groupFirst a join key that is no group key is joined row by row, so the grouping waits for the join
-- session: groupFirst=1
SELECT s.customer_id, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id GROUP BY s.customer_id
