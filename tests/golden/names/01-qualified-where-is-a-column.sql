-- A qualified name in WHERE is that table's column, never a select-list alias of another column.
SELECT a AS id FROM orders o WHERE o.id = 5
