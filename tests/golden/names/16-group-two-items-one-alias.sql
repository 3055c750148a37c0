-- GROUP BY an alias (in any case) that two different items carry, and no column has, is ambiguous.
SELECT a AS k, cust_id AS K FROM orders GROUP BY k
