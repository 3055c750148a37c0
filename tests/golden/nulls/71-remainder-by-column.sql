-- a remainder by a column that may be zero is NULL there
SELECT id FROM sales WHERE quantity MOD (store_id - 2) < 5
