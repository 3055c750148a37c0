-- A derived table's column is its select item's alias, whatever its case.
SELECT X, d.Y FROM (SELECT quantity AS x, amount AS y FROM sales) d WHERE X > 1 ORDER BY Y
