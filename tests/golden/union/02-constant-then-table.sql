-- A member with a table reads it, also after a member without one
SELECT 7 UNION ALL SELECT id FROM sales
