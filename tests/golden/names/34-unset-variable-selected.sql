-- An unset user variable is NULL: selected, it is the NULL literal.
SELECT @nosuch FROM sales
