-- options set before the statement are read at their new values
-- session: groupFirst=1 explicitTableOrder=2
SELECT store_id, COUNT(*) * @groupFirst FROM sales WHERE customer_id > @explicitTableOrder * 10 GROUP BY store_id
