INSERT INTO stores (id) SELECT id FROM sales
