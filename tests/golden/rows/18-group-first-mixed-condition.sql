-- with groupFirst a condition on fact and dimension columns is tested on rows, so no grouping before the join
-- session: groupFirst=1
SELECT s.store_id, SUM(s.amount) FROM sales s JOIN stores st ON s.store_id = st.id WHERE s.amount + st.id > 12 GROUP BY s.store_id
