-- CASE and IF take a branch only where IN is TRUE.
SELECT id, CASE WHEN store_id NOT IN (SELECT id FROM stores) THEN 'out' ELSE 'in or unknown' END, IF(store_id IN (SELECT id FROM stores), 1, 0) FROM sales
