-- An unset user variable is NULL: compared, it is the NULL literal.
SELECT id FROM sales WHERE quantity = @nosuch
