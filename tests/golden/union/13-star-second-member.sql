-- A * after a named member, from another table, by position too
SELECT id, name, city, region, opened FROM stores UNION SELECT * FROM stores
