-- DISTINCT *, item: every column by position
SELECT DISTINCT *, id + 1 AS k FROM stores
