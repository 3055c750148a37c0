-- A table name with an empty dotted part names no collection the backend can hold.
SELECT id FROM `a..b`
