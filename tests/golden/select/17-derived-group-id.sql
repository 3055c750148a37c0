-- A derived table's grouping keeps its _id item under its own name: the outer SELECT reads it there
SELECT d._id, d.n FROM (SELECT name AS _id, COUNT(*) AS n FROM stores GROUP BY name) d
