-- NOT IN a subquery whose values hold no NULL keeps the rows no value equals, never a NULL column.
SELECT id FROM sales WHERE store_id NOT IN (SELECT id FROM stores WHERE id > 5)
