-- A condition compared with a number in the select list is 1 or 0 against it.
SELECT (quantity > 1) = 2 FROM sales
