-- Encoded surrogates in a column name.
SELECT `aí €` FROM sales
