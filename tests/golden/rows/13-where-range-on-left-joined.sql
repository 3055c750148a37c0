-- a WHERE range between the fact and a LEFT JOINed table is tested after the join
SELECT s.id, c.id FROM sales s LEFT JOIN customers c ON s.customer_id = c.id WHERE c.id > s.id
