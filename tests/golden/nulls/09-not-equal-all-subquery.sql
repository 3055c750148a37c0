-- <> ALL (subquery) keeps no null or missing column.
SELECT id FROM sales WHERE quantity <> ALL (SELECT id FROM stores)
