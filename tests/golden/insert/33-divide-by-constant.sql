-- A division by a non-zero constant cannot fail and is written
INSERT INTO sales_copy SELECT id, amount / 2 FROM sales
