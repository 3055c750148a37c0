-- Fewer items than the target has columns: MySQL's ERROR 1136
INSERT INTO stores SELECT customer_id, quantity FROM sales
