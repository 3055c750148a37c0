-- IN with a NULL in the list matches the other members only, never the null rows.
SELECT id FROM sales WHERE quantity IN (NULL, 1)
