-- with groupFirst a second ON condition whose fact column is no group key makes the grouping wait for the join
-- session: groupFirst=1
SELECT s.store_id, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id AND s.quantity <= st.id GROUP BY s.store_id
