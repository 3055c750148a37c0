-- the _id of the fact and of a dimension, read and compared across a join
SELECT s._id, st._id FROM sales s JOIN stores st ON s.store_id = st.id WHERE s._id < 40 ORDER BY s._id, st._id
