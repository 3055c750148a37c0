-- Columns of a derived table are tested where the outer match reads them.
SELECT * FROM (SELECT quantity AS q, id FROM sales) AS t WHERE t.q < t.id
