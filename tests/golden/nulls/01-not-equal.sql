-- <> never keeps a row whose column is null or missing (SQL gives NULL).
SELECT id FROM sales WHERE quantity <> 5
