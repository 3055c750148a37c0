-- An INSERT ... SELECT appends the select list under its names to the target, as the last stage
INSERT INTO sales_copy SELECT id, amount FROM sales WHERE amount > 1
