-- A NOT IN subquery that holds a NULL is never true, also for an id beyond the keys' range
SELECT id FROM sales WHERE id NOT IN (SELECT store_id FROM sales)
