-- A qualified name in ORDER BY is that table's column, never a select-list alias of another column.
SELECT a AS id FROM orders o ORDER BY o.id
