-- a WHERE equality with a LEFT JOINed table's column is tested after the join
SELECT s.id, c.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id = s.store_id
