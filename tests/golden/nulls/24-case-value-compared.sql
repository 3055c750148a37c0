-- A CASE without ELSE is NULL where no branch is taken: the comparison holds only where it has a value.
SELECT id FROM sales WHERE CASE WHEN store_id <> 3 THEN store_id END < 7
