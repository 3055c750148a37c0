-- NOT IN of a null or missing column is NULL: null joins the $nin list.
SELECT id FROM sales WHERE quantity NOT IN (1, 2)
