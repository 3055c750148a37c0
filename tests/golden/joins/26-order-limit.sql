SELECT d_year, c_city, lo_revenue FROM lineorder, customer, date WHERE lo_custkey = c_custkey AND lo_orderdate = d_datekey ORDER BY d_year, lo_revenue DESC LIMIT 10 OFFSET 5
