-- A line break in a table name would break the printed "db.<name>.aggregate" line.
SELECT id FROM `a
b`
