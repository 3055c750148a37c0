-- with groupFirst a WHERE comparison with a LEFT JOINed table is tested on rows
-- session: groupFirst=1
SELECT s.customer_id, COUNT(*) FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id > s.store_id GROUP BY s.customer_id
