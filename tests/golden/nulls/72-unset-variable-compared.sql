-- a variable never set is NULL: a comparison with it keeps no row
SELECT id FROM sales WHERE quantity < @v
