-- NOT IN with a NULL in the list is never true.
SELECT id FROM sales WHERE quantity NOT IN (NULL, 1)
