SELECT id FROM (SELECT _id, id FROM sales) AS d
