-- In a join, a dotted path no table has is an unknown column, as an unknown plain column is.
SELECT items.nosuch FROM orders o JOIN cust c ON o.cust_id = c.id
