-- NOT of a position is true for 0 only, not for every position but 1.
SELECT id FROM customers WHERE NOT LOCATE('x', name)
