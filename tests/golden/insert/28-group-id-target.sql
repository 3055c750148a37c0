-- The grouping's _id rule and the target's names together
INSERT INTO stores (id, name) SELECT id, COUNT(*) FROM stores GROUP BY id
