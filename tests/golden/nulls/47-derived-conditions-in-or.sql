-- A derived table's condition columns as members of OR are bare values: refused, as bare columns are.
SELECT * FROM (SELECT quantity > 10 AS f, amount < 5 AS g FROM sales) AS t WHERE t.f OR NOT t.g
