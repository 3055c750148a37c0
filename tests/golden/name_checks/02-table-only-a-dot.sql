-- A table name that is only a dot is two empty parts.
SELECT id FROM `.`
