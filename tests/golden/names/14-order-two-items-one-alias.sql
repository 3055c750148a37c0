-- ORDER BY an alias that two different items carry is ambiguous.
SELECT a AS k, id AS k FROM orders ORDER BY k
