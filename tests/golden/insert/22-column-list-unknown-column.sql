-- A column list naming a column the target lacks: MySQL's ERROR 1054
INSERT INTO stores (id, nope) SELECT customer_id, quantity FROM sales
