-- HAVING that ORs an aggregate test with a key test reads the key in _id
SELECT COUNT(*) FROM sales GROUP BY quantity HAVING COUNT(*) > 20 OR quantity < 3
