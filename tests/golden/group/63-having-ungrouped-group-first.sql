-- Grouped on the fact before the join: the condition joins the group's "$having".
-- session: groupFirst=1
SELECT s.id, s.quantity, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id GROUP BY s.id, s.store_id HAVING s.quantity > 2
