-- SELECT * of the same table fills each column from itself
INSERT INTO stores SELECT * FROM stores
