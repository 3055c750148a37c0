SELECT p_brand1, SUM(lo_revenue) FROM lineorder, part WHERE lo_partkey = p_partkey AND p_name LIKE 'lace%' AND IF(lo_tax > 2, 1, 0) = 1 GROUP BY p_brand1
