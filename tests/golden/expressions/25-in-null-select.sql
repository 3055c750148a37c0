-- IN with a NULL in the list is true or NULL, never false, in the select list.
SELECT quantity IN (NULL, 1) FROM sales
