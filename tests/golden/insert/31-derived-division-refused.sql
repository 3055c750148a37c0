-- A division inside a derived table reaches the written values too
INSERT INTO sales_copy SELECT id, x FROM (SELECT id, amount / quantity AS x FROM sales) AS d
