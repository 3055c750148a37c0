-- A column list of another length than the select list: ERROR 1136
INSERT INTO stores (id) SELECT customer_id, quantity FROM sales
