-- a variable never set, as a condition, keeps no row
SELECT id FROM sales WHERE @v
