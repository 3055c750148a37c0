-- a derived table's columns come from its SELECT: sales.tags[] of the catalogue unwinds nothing
SELECT tags FROM (SELECT name AS tags FROM customers) AS sales
