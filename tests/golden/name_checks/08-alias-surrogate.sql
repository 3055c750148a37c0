-- Encoded surrogates in an alias, which the result shows as the column's name.
SELECT id AS `aí €` FROM sales
