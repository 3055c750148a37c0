SELECT c_name, lo_revenue FROM customer LEFT JOIN lineorder ON c_custkey = lo_custkey WHERE lo_tax > 2
