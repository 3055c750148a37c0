-- a computed HAVING term reads the key in _id
SELECT COUNT(*) FROM sales GROUP BY quantity HAVING COUNT(*) > 20 OR quantity + 1 < 3
