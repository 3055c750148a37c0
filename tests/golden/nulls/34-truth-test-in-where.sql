-- A column as a condition is false where the row lacks the field.
SELECT id FROM sales WHERE quantity IS TRUE OR NOT (discount IS NOT NULL)
