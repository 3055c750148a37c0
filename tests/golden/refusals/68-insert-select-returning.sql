-- RETURNING answers the written rows: refused rather than left out
INSERT INTO customers (id) SELECT id FROM sales RETURNING id
