-- a derived SELECT * after a match writes its columns by name, without _id
SELECT * FROM (SELECT * FROM p WHERE p1 > 2) d
