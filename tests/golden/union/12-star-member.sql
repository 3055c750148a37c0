-- A member's * is written by position, as the named members' items are
SELECT * FROM stores UNION ALL SELECT id, name, city, region, opened FROM stores
