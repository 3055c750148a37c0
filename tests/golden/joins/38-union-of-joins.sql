SELECT c_name FROM lineorder JOIN customer ON lo_custkey = c_custkey UNION ALL SELECT s_name FROM lineorder JOIN supplier ON lo_suppkey = s_suppkey ORDER BY 1 LIMIT 5
