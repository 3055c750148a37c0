-- An outer grouping of its own still keeps _id under its rule
SELECT d._id, COUNT(*) FROM (SELECT name AS _id FROM stores) d GROUP BY d._id
