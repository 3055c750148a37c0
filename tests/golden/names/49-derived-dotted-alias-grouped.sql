-- The same as a group key and in a join condition.
SELECT d.`a.b`, COUNT(*) FROM (SELECT store_id AS `a.b` FROM sales) AS d JOIN cust c ON d.`a.b` = c.id GROUP BY d.`a.b`
