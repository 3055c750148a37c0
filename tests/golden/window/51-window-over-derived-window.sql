-- A derived table's window column read through * beside an outer window is refused in the error family.
SELECT *, RANK() OVER (ORDER BY id) FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY amount) AS r FROM sales) AS d
