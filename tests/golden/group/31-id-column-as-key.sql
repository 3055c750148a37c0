SELECT _id, SUM(size) FROM events GROUP BY _id
