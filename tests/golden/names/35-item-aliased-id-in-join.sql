-- A select item aliased _id is passed through a join as any other item; only the fact's own _id column is not.
SELECT o.a AS _id, c.name FROM orders o JOIN cust c ON o.cust_id = c.id
