SELECT l.lo_revenue, c.c_city FROM lineorder l JOIN customer c ON l.lo_custkey = c.c_custkey
