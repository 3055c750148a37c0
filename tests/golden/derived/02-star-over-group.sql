-- a derived SELECT * over a grouping writes the key under its column name
SELECT d.pk FROM (SELECT * FROM p GROUP BY pk) d
