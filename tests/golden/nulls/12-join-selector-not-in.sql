-- A joined table's NOT IN in the join selector keeps no null or missing column.
SELECT s.id FROM sales s JOIN stores t ON s.store_id = t.id WHERE t.id NOT IN (1, 2)
