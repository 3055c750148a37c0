-- A window function's projection writes the target's columns too
INSERT INTO stores (id, name) SELECT id, ROW_NUMBER() OVER (ORDER BY id) FROM stores
