SELECT lo_revenue FROM lineorder JOIN customer ON lo_custkey <> c_custkey
