SELECT lo_orderkey, c_name, p_name FROM lineorder JOIN part ON lo_partkey = p_partkey LEFT JOIN customer ON lo_custkey = c_custkey LEFT JOIN supplier ON lo_suppkey = s_suppkey WHERE p_color = 'red'
