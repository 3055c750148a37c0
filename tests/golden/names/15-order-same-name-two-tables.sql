-- ORDER BY a name that items of two tables carry is ambiguous.
SELECT o.id, c.id FROM orders o JOIN cust c ON o.cust_id = c.id ORDER BY id
