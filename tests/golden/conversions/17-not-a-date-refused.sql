-- a text MySQL does not read as a date is refused
SELECT id FROM sales WHERE date > '2021-13-01'
