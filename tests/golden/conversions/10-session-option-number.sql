-- a session option read as a value is a number
SELECT id FROM sales WHERE quantity < @maxTimeMS
