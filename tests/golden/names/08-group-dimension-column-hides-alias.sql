-- In a join, GROUP BY name is the column name of the dimension, not the alias name of o.a.
SELECT o.a AS name FROM orders o JOIN cust c ON o.cust_id = c.id GROUP BY name
