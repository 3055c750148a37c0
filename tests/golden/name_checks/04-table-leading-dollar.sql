-- A table name beginning with $ is no collection name.
SELECT id FROM `$x`
