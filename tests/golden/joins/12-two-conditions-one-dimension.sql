SELECT lo_revenue FROM lineorder l JOIN date d ON l.lo_orderdate = d.d_datekey AND l.lo_commitdate > d.d_datekey AND l.lo_linenumber = d.d_weeknuminyear
