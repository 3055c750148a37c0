-- a quotient's text has the dividend's decimals and four more, rounded half away from zero (1/32 is 0.0313)
SELECT CAST(s.quantity / 32 AS CHAR), CONCAT(s.quantity / 160, 'x'), CAST(s.id / s.id - s.id AS CHAR), CAST(-0.25 / s.quantity AS CHAR), CONCAT(s.quantity / 0.3), CAST(s.customer_id / COALESCE(s.store_id, -1) AS CHAR) FROM sales s
