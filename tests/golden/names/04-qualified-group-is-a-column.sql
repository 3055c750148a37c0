-- A qualified name in GROUP BY is that table's column, never a select-list alias of another column.
SELECT a AS id, count(*) FROM orders o GROUP BY o.id
