-- In a join, an unquoted dotted path belongs to the one table that has that whole path.
SELECT customer.name FROM orders o JOIN cust c ON o.cust_id = c.id
