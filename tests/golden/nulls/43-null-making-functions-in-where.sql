-- A division by zero and STR_TO_DATE of an unreadable text are NULL: the row is not kept.
SELECT id FROM sales WHERE amount / quantity < 2 OR quantity MOD store_id < 1 OR STR_TO_DATE('04/03/2021', '%Y-%m-%d') <= date
