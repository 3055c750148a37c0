-- a derived table's condition column against a text and a number
SELECT * FROM (SELECT id, vip < '1' AS f FROM customers) t WHERE t.f <> 5 AND t.f = '1'
