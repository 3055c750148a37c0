-- Grouped on the fact before the join: the condition joins the group's "$having" (store 2 is
-- left out: two stores hold that id, which grouping first takes to be one).
-- session: groupFirst=1
SELECT s.id, s.quantity, COUNT(*) FROM sales s JOIN stores st ON s.store_id = st.id WHERE s.store_id <> 2 GROUP BY s.id, s.store_id HAVING s.quantity > 2
