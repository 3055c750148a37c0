SELECT lo_revenue FROM lineorder JOIN archive.customer c ON lo_custkey = c.c_custkey
