-- with groupFirst a join on a fact field that is no group key joins the rows, not one row per group
-- session: groupFirst=1
SELECT s.store_id, SUM(s.amount) FROM sales s JOIN customers c ON s.customer_id = c.id GROUP BY s.store_id
