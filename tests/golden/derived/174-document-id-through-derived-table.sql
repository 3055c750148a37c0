-- every document has an _id the catalogue does not list: a derived table may name it
SELECT d.id, d._id FROM (SELECT _id, id FROM sales) AS d WHERE d._id > 3
