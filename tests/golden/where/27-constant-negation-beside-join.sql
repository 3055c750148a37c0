-- NOT of a number is decided before the join and keeps no row
SELECT sales.id FROM sales JOIN customers ON sales.customer_id = customers.id WHERE NOT (2)
