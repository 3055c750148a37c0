-- The same after a condition on the derived table
SELECT d._id FROM (SELECT name AS _id, COUNT(*) AS n FROM stores GROUP BY name) d WHERE d.n > 1
