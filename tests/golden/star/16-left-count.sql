SELECT c_name, COUNT(lo_orderkey) FROM customer LEFT JOIN lineorder ON lo_custkey = c_custkey GROUP BY c_name
