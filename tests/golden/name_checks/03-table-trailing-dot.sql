-- A table name ending in a dot has an empty last part.
SELECT id FROM `a.`
