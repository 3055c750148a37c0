-- A derived table and a table of one alias: MySQL's error, not a join condition refused
SELECT * FROM (SELECT id FROM customers) AS sales JOIN sales ON sales.id = sales.id
