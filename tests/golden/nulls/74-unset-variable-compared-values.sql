-- a comparison with a variable never set is NULL as a value, and IF takes its ELSE
SELECT id, quantity < @v, IF(quantity = @v, 1, 0) FROM sales
