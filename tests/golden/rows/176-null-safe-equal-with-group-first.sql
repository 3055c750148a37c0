-- <=> across the join is tested after it: grouping waits for it even with groupFirst
-- session: groupFirst=1
SELECT s.store_id, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id WHERE st.name <=> s.`payment.method` GROUP BY s.store_id
