SELECT _id, c_name FROM lineorder JOIN customer ON lo_custkey = c_custkey ORDER BY _id
