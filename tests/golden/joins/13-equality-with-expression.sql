SELECT lo_revenue, d_year FROM lineorder JOIN date ON lo_commitdate = d_datekey + 1 WHERE d_year = 1997
