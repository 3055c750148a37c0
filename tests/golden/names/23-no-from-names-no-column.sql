-- Without FROM a name is no column.
SELECT a
