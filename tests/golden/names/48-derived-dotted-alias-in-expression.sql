-- A dotted alias of a derived table is read under the key its SELECT wrote, inside expressions too.
SELECT d.`a.b` + 1, LENGTH(d.`payment.method`) FROM (SELECT id AS `a.b`, `payment.method` FROM sales) AS d
